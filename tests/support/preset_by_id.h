#pragma once

#include "constants/color_presets.h"

#include <QString>

// The preset a test names by its id; a name that is no preset's ends the test at once.
inline const ColorPreset& presetById(const QString& id) {
    for (const ColorPreset& preset : colorPresets()) {
        if (preset.id() == id)
            return preset;
    }
    qFatal("no preset %s", qPrintable(id));
}
