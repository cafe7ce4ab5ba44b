/*
 * Stores one formula as an id and two Variant records, one for men and one for women. Callers
 * either use the flat getters or pick a whole record with variant(), which returns a reference
 * into the object and so must not outlive it.
 */
#pragma once

#include <QObject>
#include <QString>

#include <chrono>

// One built-in blessing formula in its men's and women's variants.
class Formula {
    // QML sees just the properties listed here: id, titles and availability. Audio asset, text and
    // duration have getters but no property, so they are reachable from C++ alone.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString titleMale READ titleMale CONSTANT)
    Q_PROPERTY(QString titleFemale READ titleFemale CONSTANT)
    Q_PROPERTY(QString fullTitleMale READ fullTitleMale CONSTANT)
    Q_PROPERTY(QString fullTitleFemale READ fullTitleFemale CONSTANT)
    Q_PROPERTY(bool availableForMale READ availableForMale CONSTANT)
    Q_PROPERTY(bool availableForFemale READ availableForFemale CONSTANT)
public:
    // An aggregate filled by position in formulas.cpp. Title, fullTitle, audioAsset and text are
    // all strings, so swapping two of them would still compile and mix up the data.
    struct Variant {
        QString title;
        QString fullTitle;
        QString audioAsset;
        QString text;
        std::chrono::microseconds duration{0};
        // True unless stated otherwise; the catalogue sets it to false for the men's variant of
        // formula6, which also has a duration of zero.
        bool available = true;
    };

    // Gives an empty id and two blank variants that still count as available.
    Formula() = default;
    Formula(QString id, Variant male, Variant female)
        : m_id(std::move(id))
        , m_male(std::move(male))
        , m_female(std::move(female)) {}

    QString id() const { return m_id; }
    QString titleMale() const { return m_male.title; }
    QString titleFemale() const { return m_female.title; }
    QString fullTitleMale() const { return m_male.fullTitle; }
    QString fullTitleFemale() const { return m_female.fullTitle; }
    QString audioAssetMale() const { return m_male.audioAsset; }
    QString audioAssetFemale() const { return m_female.audioAsset; }
    QString textMale() const { return m_male.text; }
    QString textFemale() const { return m_female.text; }
    std::chrono::microseconds durationMale() const { return m_male.duration; }
    std::chrono::microseconds durationFemale() const { return m_female.duration; }
    bool availableForMale() const { return m_male.available; }
    bool availableForFemale() const { return m_female.available; }

    // The men's fields when isMale, the women's otherwise.
    const Variant& variant(bool isMale) const { return isMale ? m_male : m_female; }

private:
    QString m_id;
    Variant m_male;
    Variant m_female;
};
