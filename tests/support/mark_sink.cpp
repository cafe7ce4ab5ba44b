/*
 * Registers two GStreamer elements derived from fakesink and identity and routes their buffers to
 * readers by element name. Each instance connects its own handoff signal; the handler looks the
 * reader up in a process-wide registry and gives it the buffer, the pad's caps and the arrival
 * time. registerElements() must run before a pipeline description uses these elements, and buffers
 * under a name without a reader are ignored.
 */
#include "mark_sink.h"

#include <QHash>

#include <mutex>

namespace {

std::mutex registryLock;

QHash<QByteArray, std::shared_ptr<MarkReader>>& registry() {
    static QHash<QByteArray, std::shared_ptr<MarkReader>> readers;
    return readers;
}

void feed(GstElement* element, GstBuffer* buffer, GstPad* pad, qint64 now) {
    // The shared pointer is copied under the lock, so the reader survives a concurrent forget()
    // and is fed without blocking the registry.
    std::shared_ptr<MarkReader> reader;
    {
        gchar* name = gst_object_get_name(GST_OBJECT(element));
        std::lock_guard guard(registryLock);
        reader = registry().value(QByteArray(name));
        g_free(name);
    }
    if (!reader)
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    reader->feed(buffer, caps, now);
    if (caps)
        gst_caps_unref(caps);
}

void render(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer) {
    feed(sink, buffer, pad, MarkReader::nowNs());
}

void pass(GstElement* tap, GstBuffer* buffer, gpointer) {
    // Taken first, so the pad lookup and any wait for a lock do not count as arrival time. The pad
    // is fetched because identity's handoff does not pass one.
    const qint64 now = MarkReader::nowNs();
    GstPad* pad = gst_element_get_static_pad(tap, "sink");
    feed(tap, buffer, pad, now);
    gst_object_unref(pad);
}

void connectRender(GTypeInstance* instance, gpointer) {
    // fakesink emits handoff only with this switched on; identity has it on by default.
    g_object_set(instance, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(instance, "handoff", G_CALLBACK(render), nullptr);
}

void connectPass(GTypeInstance* instance, gpointer) {
    g_signal_connect(instance, "handoff", G_CALLBACK(pass), nullptr);
}

// A subclass of a stock element whose instances connect their handoff signal on creation.
void registerSubclass(const char* stock, const char* typeName, const char* name,
                      GInstanceInitFunc init) {
    if (GstElementFactory* known = gst_element_factory_find(name)) {
        gst_object_unref(known);
        return;
    }
    GstElementFactory* factory = gst_element_factory_find(stock);
    // The element's type is known only once its plugin is loaded. Loading returns a reference of
    // its own, hence two unrefs below.
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    const GType parent = gst_element_factory_get_element_type(loaded);
    GTypeQuery query{};
    g_type_query(parent, &query);
    const GType type = g_type_register_static_simple(parent, typeName, query.class_size, nullptr,
                                                     query.instance_size, init, GTypeFlags(0));
    gst_element_register(nullptr, name, GST_RANK_NONE, type);
    gst_object_unref(loaded);
    gst_object_unref(factory);
}

} // namespace

void MarkSink::registerElements() {
    gst_init(nullptr, nullptr);
    registerSubclass("fakesink", "VelamorMarkSink", "marksink", connectRender);
    registerSubclass("identity", "VelamorMarkTap", "marktap", connectPass);
}

std::shared_ptr<MarkReader> MarkSink::readerFor(const QByteArray& name) {
    auto reader = std::make_shared<MarkReader>();
    std::lock_guard guard(registryLock);
    registry().insert(name, reader);
    return reader;
}

void MarkSink::forget(const QByteArray& name) {
    std::lock_guard guard(registryLock);
    registry().remove(name);
}
