/*
 * Builds the rows of the formula and recording lists on demand and passes the user's choices on to
 * the notifiers. It caches nothing: each getter reads the providers' current state, and a change
 * in either the session configuration or the recordings emits the one changed() signal, after
 * which bindings read again. The mutating methods do not emit it themselves, so a choice becomes
 * visible only by way of the notifiers. Built-in formulas and recordings are selected through the
 * same formulaId, which is why both lists compare against it.
 */
#include "formula_selection_model.h"

#include "models/duration_text.h"
#include "models/formulas.h"
#include "providers/recordings_notifier.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"
#include "providers/state_scope.h"

#include <QVariantMap>

namespace {

// The state is spoken as part of the text: "Ana, 0:30, selectat" for a selected row, "Ana, 0:30"
// for another.
QString accessibleRow(const QString& first, const QString& second, bool selected) {
    return first + QStringLiteral(", ") + second +
           (selected ? QStringLiteral(", selectat") : QString());
}

QVariantMap option(const QString& id, const QString& title, const QString& subtitle,
                   bool selected) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("accessibleName"), accessibleRow(title, subtitle, selected)}};
}

} // namespace

// QML can only create the model with a parent, so this constructor supplies the root scope; the
// other one takes a scope of the caller's choosing.
FormulaSelectionModel::FormulaSelectionModel(QObject* parent)
    : FormulaSelectionModel(*StateScope::root(), parent) {}

FormulaSelectionModel::FormulaSelectionModel(StateScope& scope, QObject* parent)
    : QObject(parent)
    , m_scope(scope) {
    // With this as the receiver, Qt drops both connections when the model is destroyed, and the
    // notifiers can outlive it.
    connect(&sessionConfigProvider(scope), &SessionConfigNotifier::stateChanged, this,
            &FormulaSelectionModel::changed);
    connect(&recordingsProvider(scope), &RecordingsNotifier::stateChanged, this,
            &FormulaSelectionModel::changed);
}

QVariantList FormulaSelectionModel::options() const {
    // One copy of the configuration serves the whole list, so all rows agree on the gender and the
    // selection.
    const SessionConfig config = sessionConfigProvider(m_scope).state();
    const std::optional<QString> selected = config.formulaId();
    // The row without a formula is marked only when formulaId is empty. With a recording chosen it
    // stays unmarked, and the mark appears in recordings().
    QVariantList rows{option(QString(), QStringLiteral("Fără formulă"),
                             QStringLiteral("Doar muzica de binecuvântare"), !selected)};
    for (const Formula& formula : formulas()) {
        // Left out for men when the formula has no variant for them, and so never reaches
        // variant() below.
        if (config.isMale() && !formula.availableForMale())
            continue;
        const Formula::Variant& variant = formula.variant(config.isMale());
        QString title = variant.title;
        // A title may be broken over two lines for display; here it has to fit one row and be read
        // as one phrase.
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        rows.append(option(formula.id(), title, variant.fullTitle, selected == formula.id()));
    }
    return rows;
}

QVariantList FormulaSelectionModel::recordings() const {
    const std::optional<QString> selected = sessionConfigProvider(m_scope).state().formulaId();
    QVariantList rows;
    for (const CustomRecording& recording : recordingsProvider(m_scope).state()) {
        // Comparing an optional with a string is false when the optional is empty, so no recording
        // is marked while no formula is chosen.
        const bool isSelected = selected == recording.id();
        const QString duration = formatDuration(recording.duration());
        rows.append(QVariantMap{{QStringLiteral("id"), recording.id()},
                                {QStringLiteral("name"), recording.name()},
                                {QStringLiteral("durationText"), duration},
                                {QStringLiteral("selected"), isSelected},
                                {QStringLiteral("accessibleName"),
                                 accessibleRow(recording.name(), duration, isSelected)}});
    }
    return rows;
}

bool FormulaSelectionModel::canAddMore() const {
    return recordingsProvider(m_scope).canAddMore();
}

bool FormulaSelectionModel::isMale() const {
    return sessionConfigProvider(m_scope).state().isMale();
}

QString FormulaSelectionModel::genderAccessibleName() const {
    return QStringLiteral("Sunt: ") +
           (isMale() ? QStringLiteral("Bărbat") : QStringLiteral("Femeie")) +
           QStringLiteral(". Apasă pentru a comuta.");
}

void FormulaSelectionModel::choose(const QString& id) {
    // The empty id of the first row is turned into nullopt here, so that the configuration holds
    // no formula rather than one with an empty id.
    sessionConfigProvider(m_scope).updateFormula(id.isEmpty() ? std::nullopt
                                                              : std::optional<QString>(id));
}

void FormulaSelectionModel::chooseGender(bool male) {
    // The notifier is asked to toggle, not to set a value. Without the comparison, choosing the
    // gender already in force would switch to the other one.
    if (male != isMale())
        sessionConfigProvider(m_scope).toggleGender();
}

void FormulaSelectionModel::rename(const QString& id, const QString& currentName,
                                   const QString& answer) {
    const QString name = answer.trimmed();
    // The trimmed answer is compared, so " Ana " for a recording named "Ana" does not reach the
    // library.
    if (!name.isEmpty() && name != currentName)
        recordingsProvider(m_scope).rename(id, name);
}

void FormulaSelectionModel::deleteRecording(const QString& id) {
    recordingsProvider(m_scope).deleteRecording(id);
}
