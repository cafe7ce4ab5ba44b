#pragma once

#include <QtGlobal>

#include <gst/gst.h>

#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

// "stampsink": a fake sink that records, for every buffer it renders, the wall clock, the
// buffer's timestamps and its place on the output's timeline, so a test or benchmark sees when
// audio is actually played rather than when the player says so.
namespace RenderStamps {

struct Rendered {
    qint64 wallNs;
    GstClockTime pts;
    GstClockTime duration;
    GstClockTime runningTime; // where the buffer starts on the output's timeline
    qint64 endNs() const { return wallNs + qint64(duration); }
};

inline std::mutex lock;
inline std::vector<Rendered> rendered;

inline qint64 wallNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline void stamp(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer) {
    const qint64 now = wallNs();
    GstClockTime runningTime = GST_CLOCK_TIME_NONE;
    if (GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0)) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        runningTime = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        gst_event_unref(event);
    }
    std::lock_guard guard(lock);
    rendered.push_back({now, GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer), runningTime});
}

inline void stampEveryBuffer(GTypeInstance* instance, gpointer) {
    g_object_set(instance, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(instance, "handoff", G_CALLBACK(stamp), nullptr);
}

inline void registerSink() {
    gst_init(nullptr, nullptr);
    if (GstElementFactory* known = gst_element_factory_find("stampsink")) {
        gst_object_unref(known);
        return;
    }
    GstElementFactory* fake = gst_element_factory_find("fakesink");
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(fake)));
    const GType parent = gst_element_factory_get_element_type(loaded);
    GTypeQuery query{};
    g_type_query(parent, &query);
    const GType probe =
        g_type_register_static_simple(parent, "VelamorStampSink", query.class_size, nullptr,
                                      query.instance_size, stampEveryBuffer, GTypeFlags(0));
    gst_element_register(nullptr, "stampsink", GST_RANK_NONE, probe);
    gst_object_unref(loaded);
    gst_object_unref(fake);
}

// What was rendered since the last call.
inline std::vector<Rendered> take() {
    std::lock_guard guard(lock);
    return std::exchange(rendered, {});
}

} // namespace RenderStamps
