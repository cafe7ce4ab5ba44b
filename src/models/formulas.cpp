/*
 * Builds the formula catalogue once, finds formulas by id and resolves a chosen id to its display
 * text. Titles, asset names and lengths are written in the code, while the prayer texts are read
 * from resources as the catalogue is built. Display text comes from the caller's recordings for a
 * recording id and from the catalogue for other ids.
 */
#include "formulas.h"

#include "constants/recording_constants.h"

#include <QFile>

using std::chrono::seconds;

namespace {

// Prayer texts ship as resources next to the audio they were spoken for.
QString prayerText(const QString& name) {
    // The ":/" prefix addresses the Qt resource system, so the file must be compiled into the
    // program under this exact name.
    QFile file(QStringLiteral(":/assets/texts/%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimming removes the newline at the end of the file. A resource that cannot be opened gives
    // an empty text instead, with no error raised.
    return QString::fromUtf8(file.readAll()).trimmed();
}

Formula::Variant variant(const char* title, const char* fullTitle, const char* asset,
                         const QString& textName, seconds duration, bool available = true) {
    // Titles are decoded as UTF-8 because they hold Romanian letters; asset names are plain ASCII,
    // for which Latin-1 is enough. The order must match the members of Formula::Variant.
    return {QString::fromUtf8(title),
            QString::fromUtf8(fullTitle),
            QStringLiteral("assets/audio/formulas/") + QString::fromLatin1(asset),
            prayerText(textName),
            duration,
            available};
}

QList<Formula> buildCatalogue() {
    // For formulas whose titles are the same for men and women. Audio and length are still given
    // per variant, while formula5 and formula6 are spelled out because their titles or
    // availability differ.
    const auto same = [](const char* id, const char* title, const char* fullTitle,
                         const char* maleAsset, const char* femaleAsset, seconds maleLength,
                         seconds femaleLength) {
        // The id also names the text resources: "formula1" loads formula1_male.txt and
        // formula1_female.txt. Both are needed even where the two variants share one audio file,
        // as in formula2.
        const QString key = QString::fromLatin1(id);
        return Formula(
            key, variant(title, fullTitle, maleAsset, key + QStringLiteral("_male"), maleLength),
            variant(title, fullTitle, femaleAsset, key + QStringLiteral("_female"), femaleLength));
    };
    return {
        same("formula1", "Dumnezeu Tatăl", "Formula de binecuvântare a lui Dumnezeu Tatăl",
             "Binecv_Dzeu_Tatal_barbati.mp3", "Binecv_Dzeu_Tatal_femei.mp3", seconds(52),
             seconds(57)),
        same("formula2", "Ființe defuncte", "Formula de binecuvântare a ființelor defuncte",
             "Binecv_fiinta_defuncta.mp3", "Binecv_fiinta_defuncta.mp3", seconds(23), seconds(23)),
        same("formula3", "Entități demoniace", "Formula de îndepărtare a entităților demoniace",
             "Binecv_entitati.mp3", "Binecv_entitati.mp3", seconds(41), seconds(41)),
        same("formula4", "Autobinecuvântare", "Formula de autobinecuvântare", "autobinec_m.mp3",
             "autobinec_f.mp3", seconds(21), seconds(22)),
        Formula(QStringLiteral("formula5"),
                variant("Comuniune cu\nBrahman",
                        "Formula de comuniune cu Brahman prin autobinecuvântare",
                        "Autobinecv_Brahman_barbati.mp3", QStringLiteral("formula5_male"),
                        seconds(36)),
                variant("Comuniune cu\nMaha Shakti",
                        "Formula de comuniune cu Maha Shakti prin autobinecuvântare",
                        "Autobinecv_Maha_Shakti_femei.mp3", QStringLiteral("formula5_female"),
                        seconds(40))),
        Formula(
            QStringLiteral("formula6"),
            variant("Starea de fericire\na iubitului",
                    "Formula de binecuvântare pentru starea de fericire a iubitului",
                    "binec_fericire_iubit.mp3", QStringLiteral("formula6_male"), seconds(0), false),
            variant("Starea de fericire\na iubitului",
                    "Formula de binecuvântare pentru starea de fericire a iubitului",
                    "binec_fericire_iubit.mp3", QStringLiteral("formula6_female"), seconds(57))),
        same("formula7", "Starea de fericire\na iubitei",
             "Formula de binecuvântare pentru starea de fericire a iubitei",
             "binec_fericire_iubita.mp3", "binec_fericire_iubita.mp3", seconds(55), seconds(55)),
        same("formula8", "Accesare internet",
             "Formula de binecuvântare din Metoda de protecție pentru accesarea internetului",
             "binec_internet.mp3", "binec_internet.mp3", seconds(46), seconds(46)),
    };
}

} // namespace

const QList<Formula>& formulas() {
    // Built on the first call, which reads every prayer text, then kept until the program ends.
    // Being const, the list never reallocates, so references and pointers into it stay valid.
    static const QList<Formula> catalogue = buildCatalogue();
    return catalogue;
}

const Formula* findFormula(const QString& id) {
    // Iterates by reference, because the address returned below must point into the static list
    // and not at a loop copy.
    for (const Formula& formula : formulas()) {
        if (formula.id() == id)
            return &formula;
    }
    return nullptr;
}

QString getFormulaDisplayValue(const std::optional<QString>& formulaId, bool isMale,
                               const std::optional<QList<CustomRecording>>& recordings) {
    const QString none = QStringLiteral("+");
    if (!formulaId)
        return none;
    // With no recordings list given, a recording id falls through to the catalogue search. No
    // catalogue id starts with the recording prefix, so the result is still "+".
    if (isRecordingId(formulaId) && recordings) {
        for (const CustomRecording& recording : *recordings) {
            if (recording.id() == *formulaId)
                return recording.name();
        }
        // The chosen recording is no longer in the list, for example after it was deleted, so it
        // shows as nothing chosen.
        return none;
    }
    // Availability is not consulted: formula6 gives its title for men too. The title may contain a
    // line break, as in "Comuniune cu\nBrahman".
    if (const Formula* formula = findFormula(*formulaId))
        return formula->variant(isMale).title;
    return none;
}
