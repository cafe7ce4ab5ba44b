#pragma once

#include <QString>

// A sine tone (at half of full scale unless told) with no silence at either end, written the way
// the app meets its sounds: MP3 made by lame (as the shipped assets are), AAC in MP4 made by the
// elements the app's recorder uses, plain WAV, or FLAC and Ogg Vorbis as a user may have them.
struct ToneFile {
    enum class Codec { Mp3, AacInMp4, Wav, Flac, OggVorbis };

    int hertz = 440;
    double seconds = 1.0;
    int rate = 44100;
    int channels = 2;
    Codec codec = Codec::Mp3;
    // Peak amplitude, 1.0 being full scale.
    double volume = 0.5;

    // Writes the tone to path, making its folder; an empty string on success, else the reason.
    QString write(const QString& path) const;
    // "MP3 mono 22050 Hz"
    QString describe() const;
};
