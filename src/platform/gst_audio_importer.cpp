/*
 * Converts one sound file into the library's format by running a GStreamer pipeline on a pool
 * thread while a coroutine awaits the result. convertFile joins a file source to decodebin, whose
 * signals attach the first decoded audio stream to the encoding chain once the data is flowing.
 * Those handlers reach pump through the atomics in Conversion and through messages on the
 * pipeline's bus. pump turns what it sees into an Outcome; a failure in it makes convertFile
 * remove the target and convert throw ImportError.
 */
#include "gst_audio_importer.h"

#include "gst_support.h"
#include "library_audio_format.h"
#include "platform/gst/gst_ptr.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <gst/gst.h>

#include <optional>

namespace {

constexpr const char* kNoAudio = "velamor-no-audio";
// Longest wait for a message before pump looks at cancellation and the length limit again.
constexpr GstClockTime kPollInterval = 100 * GST_MSECOND;

struct Outcome {
    std::optional<ImportFailure> failure;
    QString error;
    ImportedAudio audio;
};

// Shared with decodebin's callbacks on the streaming threads for one conversion.
struct Conversion {
    // Both pointers are borrowed: convertFile's GstPtr holds the pipeline, and the pipeline holds
    // the chain once it has been added.
    GstElement* pipeline = nullptr;
    GstElement* chain = nullptr;
    std::atomic<bool> audioLinked = false;
    // A stream announced itself as sound but no decoder for it is installed.
    std::atomic<bool> undecodableAudio = false;
    std::atomic<qint64> frames = 0;
};

// Looks only at the first structure's name, and by prefix: "audio/" matches encoded and raw sound
// alike, "audio/x-raw" only decoded samples. Null or empty caps count as no audio.
bool isAudio(GstCaps* caps, const char* prefix) {
    return caps && gst_caps_get_size(caps) > 0 &&
           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), prefix);
}

// The first decoded audio stream goes to the encoder; any other stream is left unlinked.
void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* conversion = static_cast<Conversion*>(data);
    // A new pad may not have its caps fixed yet; then what it could produce decides instead.
    GstPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (!caps)
        caps.reset(gst_pad_query_caps(pad, nullptr));
    if (!isAudio(caps.get(), "audio/x-raw"))
        return;
    const GstPtr<GstPad> input(gst_element_get_static_pad(conversion->chain, "sink"));
    // The chain has one input, so a second audio stream finds it taken. The flag is set only after
    // a successful link, because onNoMorePads reads it to decide whether there is a sound.
    if (!gst_pad_is_linked(input.get()) && gst_pad_link(pad, input.get()) == GST_PAD_LINK_OK)
        conversion->audioLinked = true;
}

void onUnknownType(GstElement*, GstPad*, GstCaps* caps, gpointer data) {
    if (isAudio(caps, "audio/"))
        static_cast<Conversion*>(data)->undecodableAudio = true;
}

// Every stream is known by now; without a sound among them there is nothing to convert.
void onNoMorePads(GstElement*, gpointer data) {
    auto* conversion = static_cast<Conversion*>(data);
    // Posted on the bus rather than stored in a flag, so that pump wakes from its wait at once.
    if (!conversion->audioLinked)
        gst_element_post_message(
            conversion->pipeline,
            gst_message_new_application(nullptr, gst_structure_new_empty(kNoAudio)));
}

Outcome failed(ImportFailure failure, const QString& error) {
    return {.failure = failure, .error = error};
}

Outcome classifyError(GstMessage* message, GstElement* chain) {
    GError* failure = nullptr;
    gst_message_parse_error(message, &failure, nullptr);
    const GstPtr<GError> error(failure);
    const bool typeUnknown = error && error->domain == GST_STREAM_ERROR &&
                             error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND;
    const QString text = GstSupport::messageError(message);
    // Where the error arose is checked first: one from inside the encoding chain concerns the
    // target, whatever its code. Only errors from elsewhere are split into an unrecognised type,
    // reported as no audio, and an unreadable source.
    if (gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(chain)))
        return failed(ImportFailure::notWritten, text);
    return failed(typeUnknown ? ImportFailure::noAudio : ImportFailure::unreadable, text);
}

// Runs the pipeline until the end of the sound, a failure, the length limit or cancellation.
Outcome pump(Conversion& conversion, qint64 maxFrames, const std::atomic<bool>& cancelled) {
    Outcome outcome;
    const GstPtr<GstBus> bus(gst_element_get_bus(conversion.pipeline));
    // The source or the target did not open; the element that failed has said why.
    if (gst_element_set_state(conversion.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const GstPtr<GstMessage> error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        // Setting a failure here keeps the loop below from being entered.
        outcome = error
                      ? classifyError(error.get(), conversion.chain)
                      : failed(ImportFailure::unreadable, QStringLiteral("The file does not open"));
    }
    const auto types = GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_ELEMENT |
                                      GST_MESSAGE_APPLICATION);
    while (!outcome.failure) {
        if (cancelled) {
            outcome = failed(ImportFailure::notWritten, QStringLiteral("Cancelled"));
            break;
        }
        // Exactly maxFrames is still allowed: with a limit of 1000, a count of 1000 goes on and
        // 1001 ends the run.
        if (conversion.frames > maxFrames) {
            outcome = failed(ImportFailure::tooLong, QStringLiteral("Longer than the limit"));
            break;
        }
        const GstPtr<GstMessage> message(
            gst_bus_timed_pop_filtered(bus.get(), kPollInterval, types));
        if (!message)
            continue;
        switch (GST_MESSAGE_TYPE(message.get())) {
        case GST_MESSAGE_ELEMENT:
            if (const std::optional<double> level = LibraryAudioFormat::levelOf(message.get()))
                outcome.audio.levels << *level;
            break;
        case GST_MESSAGE_APPLICATION:
            // Raised by onNoMorePads. undecodableAudio tells a file whose sound has no installed
            // decoder from one without any sound. Assigning a whole new Outcome also drops the
            // levels gathered so far.
            if (gst_structure_has_name(gst_message_get_structure(message.get()), kNoAudio))
                outcome = conversion.undecodableAudio
                              ? failed(ImportFailure::unreadable,
                                       QStringLiteral("No decoder for its sound is installed"))
                              : failed(ImportFailure::noAudio, QStringLiteral("No audio stream"));
            break;
        case GST_MESSAGE_ERROR:
            outcome = classifyError(message.get(), conversion.chain);
            break;
        default:
            break;
        }
        // Tested outside the switch, where a break leaves the loop and not just the switch.
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS)
            break;
    }
    // The last frames may be counted between the loop's check and the end of stream, so the limit
    // is tested once more.
    if (!outcome.failure && conversion.frames > maxFrames)
        outcome = failed(ImportFailure::tooLong, QStringLiteral("Longer than the limit"));
    if (!outcome.failure && conversion.frames == 0)
        outcome = failed(ImportFailure::noAudio, QStringLiteral("The sound is empty"));
    // The length comes from the frames counted at the encoding chain, not from what the source
    // file claims.
    outcome.audio.duration = LibraryAudioFormat::lengthOf(conversion.frames);
    return outcome;
}

Outcome convertFile(const QString& source, const QString& target, qint64 maxFrames,
                    const std::atomic<bool>& cancelled) {
    const QFileInfo info(source);
    if (!info.isFile() || !info.isReadable())
        return failed(ImportFailure::unreadable, QStringLiteral("Not a readable file"));
    // On first use, on this pool thread: the importer is made before the window's first frame.
    GstSupport::init();

    Conversion conversion;
    // A chain that cannot be built is reported as a target failure, before the target has been
    // given to any element.
    try {
        conversion.chain = GstSupport::parseBin(QLatin1String(LibraryAudioFormat::encodingChain),
                                                QStringLiteral("importer"));
    } catch (const PlatformError& e) {
        return failed(ImportFailure::notWritten, e.text());
    }
    const GstPtr<GstElement> pipeline(gst_pipeline_new("importer"));
    conversion.pipeline = pipeline.get();
    GstElement* file = gst_element_factory_make("filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    g_object_set(file, "location", QFile::encodeName(source).constData(), nullptr);
    const GstPtr<GstElement> sink(gst_bin_get_by_name(GST_BIN(conversion.chain), "sink"));
    g_object_set(sink.get(), "location", QFile::encodeName(target).constData(), nullptr);
    gst_bin_add_many(GST_BIN(conversion.pipeline), file, decoder, conversion.chain, nullptr);
    // decodebin has no output pads until it has looked at the data, so the chain stays unlinked
    // here and onPadAdded completes the path.
    gst_element_link(file, decoder);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onPadAdded), &conversion);
    g_signal_connect(decoder, "unknown-type", G_CALLBACK(onUnknownType), &conversion);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(onNoMorePads), &conversion);
    LibraryAudioFormat::countEncodedFrames(conversion.chain, conversion.frames);

    const Outcome outcome = pump(conversion, maxFrames, cancelled);
    // Stops the streaming threads, so no callback touches conversion after it goes out of scope,
    // and closes the target before it may be removed.
    gst_element_set_state(conversion.pipeline, GST_STATE_NULL);
    if (outcome.failure)
        QFile::remove(target);
    return outcome;
}

} // namespace

// The flag is shared with each job on the pool, which may outlive the importer; the destructor
// sets it and does not wait for the jobs to end.
GstAudioImporter::GstAudioImporter()
    : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

GstAudioImporter::~GstAudioImporter() {
    *m_cancelled = true;
}

QCoro::Task<ImportedAudio> GstAudioImporter::convert(QString source, QString target,
                                                     std::chrono::microseconds maxDuration) {
    // Multiplied before dividing, so parts of a second count: 2,500,000 µs gives two and a half
    // times the rate, in whole frames.
    const qint64 maxFrames = maxDuration.count() * LibraryAudioFormat::rate / 1'000'000;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> finished = promise->future();
    promise->start();
    // The job holds copies of the paths and shares the promise and the flag, so it needs neither
    // the importer nor the coroutine's frame to stay alive.
    QThreadPool::globalInstance()->start(
        [promise, source, target, maxFrames, cancelled = m_cancelled] {
            promise->addResult(convertFile(source, target, maxFrames, *cancelled));
            promise->finish();
        });
    const Outcome outcome = co_await finished;
    // The failure crosses from the pool thread as a value and becomes an exception only here, in
    // the awaiting coroutine.
    if (outcome.failure)
        throw ImportError(*outcome.failure, outcome.error);
    co_return outcome.audio;
}
