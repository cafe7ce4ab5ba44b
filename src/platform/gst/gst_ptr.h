#pragma once

#include <gst/gst.h>

#include <memory>

// Drops the one reference a GstPtr holds, each kind of object the way GStreamer frees it.
struct GstUnref {
    void operator()(GstElement* element) const { gst_object_unref(element); }
    void operator()(GstBus* bus) const { gst_object_unref(bus); }
    void operator()(GstPad* pad) const { gst_object_unref(pad); }
    void operator()(GstClock* clock) const { gst_object_unref(clock); }
    void operator()(GstObject* object) const { gst_object_unref(object); }
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
    void operator()(GstMessage* message) const { gst_message_unref(message); }
    void operator()(GstIterator* iterator) const { gst_iterator_free(iterator); }
    void operator()(GError* error) const { g_error_free(error); }
    void operator()(gchar* text) const { g_free(text); }
};

// A reference owned by one scope or one object and dropped on every way out of it. An element
// handed to a bin, which takes the reference, is given up with release().
template <class T> using GstPtr = std::unique_ptr<T, GstUnref>;
