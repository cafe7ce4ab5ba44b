#pragma once

#include <QString>

// A sine tone at half of full scale with no silence at either end, written the way the app
// meets its sounds: MP3 made by lame (as the shipped assets are), AAC in MP4 made by the
// elements the app's recorder uses, or plain WAV.
struct ToneFile {
    enum class Codec { Mp3, AacInMp4, Wav };

    int hertz = 440;
    double seconds = 1.0;
    int rate = 44100;
    int channels = 2;
    Codec codec = Codec::Mp3;

    // Writes the tone to path, making its folder; an empty string on success, else the reason.
    QString write(const QString& path) const;
    // "MP3 mono 22050 Hz"
    QString describe() const;
};
