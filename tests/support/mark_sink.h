#pragma once

#include "mark_reader.h"

#include <QByteArray>

#include <memory>

// "marksink": a fake sink that hands every buffer it renders to the MarkReader registered under
// the element's name, so each player of a test, built from a sink description such as
// "marksink name=out3 sync=true", reports to its own reader. "marktap" does the same for every
// buffer that passes it on the way to a real sink ("marktap name=out3 ! pulsesink").
class MarkSink {
public:
    // Registers the elements once per process.
    static void registerElements();
    // The reader that elements named `name` feed from now on, replacing an earlier one.
    static std::shared_ptr<MarkReader> readerFor(const QByteArray& name);
    static void forget(const QByteArray& name);
};
