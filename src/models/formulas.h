#pragma once

#include "custom_recording.h"
#include "formula.h"

#include <QList>

#include <optional>

inline const QString thanksgivingFormulaAsset =
    QStringLiteral("assets/audio/formulas/multumire.mp3");

// The eight catalogue formulas, in the order the selection screen lists them.
const QList<Formula>& formulas();
// The first row whose id equals the given one exactly.
const Formula* findFormula(const QString& id);

// Short text of the chosen formula or recording; "+" when there is nothing to show.
QString getFormulaDisplayValue(const std::optional<QString>& formulaId, bool isMale,
                               const std::optional<QList<CustomRecording>>& recordings);
