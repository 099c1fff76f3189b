/*
 * Turns the plain Font values into Qt fonts and looks faces up in Qt's font database. toQFont is
 * the one bridge: it picks a family fallback list by the font's kind, maps the weight, and
 * converts the size to a Qt point size at the primary screen's logical DPI. The factories only
 * fill the private fields. named and fromFamily search the installed families case-insensitively
 * and give nothing without a match. Each metric measures a fresh toQFont result with
 * QFontMetricsF.
 */
#include "platform/ui/Font.h"

#include "platform/ui/QtBridge.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Latin face first, then CJK and emoji for what it lacks. Monospaced digits
// need a Latin face with tabular figures (DejaVu Sans has them).
const QStringList SYSTEM_FAMILIES = {"Noto Sans CJK SC", "DejaVu Sans", "Noto Color Emoji"};
// Same faces as the system list, reordered so DejaVu Sans comes first and supplies the tabular
// digits.
const QStringList MONO_DIGIT_FAMILIES = {"DejaVu Sans", "Noto Sans CJK SC", "Noto Color Emoji"};
const QStringList MONO_FAMILIES = {"DejaVu Sans Mono", "Noto Sans Mono CJK SC", "Noto Color Emoji"};
// Appended after a named family so characters it lacks still find a CJK or emoji glyph.
const QStringList FALLBACK_FAMILIES = {"Noto Sans CJK SC", "Noto Color Emoji"};

// Maps the nine weights one-to-one onto Qt's nine, one step lighter at the light end: UltraLight
// becomes Thin and Thin becomes ExtraLight.
QFont::Weight qtWeight(FontWeight w) {
    switch (w) {
        case FontWeight::UltraLight: return QFont::Thin;
        case FontWeight::Thin: return QFont::ExtraLight;
        case FontWeight::Light: return QFont::Light;
        case FontWeight::Regular: return QFont::Normal;
        case FontWeight::Medium: return QFont::Medium;
        case FontWeight::Semibold: return QFont::DemiBold;
        case FontWeight::Bold: return QFont::Bold;
        case FontWeight::Heavy: return QFont::ExtraBold;
        case FontWeight::Black: return QFont::Black;
    }
    return QFont::Normal;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
// Lowercases and drops spaces and hyphens, so "DejaVu Sans" and "dejavu-sans" both become
// "dejavusans".
std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-') out += char(std::tolower((unsigned char)c));
    return out;
}

// An installed family matching `name` case-insensitively, or "".
QString findFamily(const std::string& name) {
    const std::string want = lower(name);
    for (const QString& f : QFontDatabase::families())
        if (lower(f.toStdString()) == want) return f;
    return {};
}

}  // namespace

double pointsToQtPointSize(double points) {
    // Our points are device-independent pixels; Qt's point size depends on
    // the logical DPI.
    double dpi = 96;
    // Falls back to 96 when there is no primary screen or it reports a non-positive DPI.
    if (QScreen* s = QGuiApplication::primaryScreen()) dpi = s->logicalDotsPerInchY();
    if (dpi <= 0) dpi = 96;
    // At 96 DPI a 13-point font becomes 13 * 72 / 96 = 9.75 Qt points.
    return points * 72.0 / dpi;
}

QFont toQFont(const Font& f) {
    QFont q;
    switch (f.kind()) {
        case Font::Kind::System: q.setFamilies(SYSTEM_FAMILIES); break;
        case Font::Kind::MonoDigit: q.setFamilies(MONO_DIGIT_FAMILIES); break;
        case Font::Kind::Mono:
            q.setFamilies(MONO_FAMILIES);
            q.setFixedPitch(true);
            break;
        case Font::Kind::Named: {
            QStringList fams{QString::fromStdString(f.familyName())};
            fams.append(FALLBACK_FAMILIES);
            q.setFamilies(fams);
            if (!f.style().empty()) q.setStyleName(QString::fromStdString(f.style()));
            break;
        }
    }
    q.setWeight(qtWeight(f.weight()));
    // The floor keeps the Qt size positive for a zero or negative point size.
    q.setPointSizeF(std::max(0.1, pointsToQtPointSize(f.pointSize())));
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferAntialias);
    return q;
}

Font::Font() : family_(SYSTEM_FAMILIES.first().toStdString()) {}

Font Font::system(double size, FontWeight weight) {
    Font f;
    f.kind_ = Kind::System;
    f.family_ = SYSTEM_FAMILIES.first().toStdString();
    f.weight_ = weight;
    f.size_ = size;
    return f;
}

Font Font::monospacedDigitSystem(double size, FontWeight weight) {
    Font f = system(size, weight);
    f.kind_ = Kind::MonoDigit;
    f.family_ = MONO_DIGIT_FAMILIES.first().toStdString();
    return f;
}

Font Font::monospacedSystem(double size, FontWeight weight) {
    Font f = system(size, weight);
    f.kind_ = Kind::Mono;
    f.family_ = MONO_FAMILIES.first().toStdString();
    return f;
}

// Buckets the database weight at the midpoints between hundreds: 400 gives Regular, and both 700
// and 720 give Bold.
static FontWeight weightOfStyle(const QString& family, const QString& style) {
    int w = QFontDatabase::weight(family, style);
    if (w <= 150) return FontWeight::UltraLight;
    if (w <= 250) return FontWeight::Thin;
    if (w <= 350) return FontWeight::Light;
    if (w <= 450) return FontWeight::Regular;
    if (w <= 550) return FontWeight::Medium;
    if (w <= 650) return FontWeight::Semibold;
    if (w <= 750) return FontWeight::Bold;
    if (w <= 850) return FontWeight::Heavy;
    return FontWeight::Black;
}

std::optional<Font> Font::named(const std::string& name, double size) {
    if (name.empty()) return std::nullopt;
    Font f;
    f.kind_ = Kind::Named;
    f.size_ = size;
    // An exact family name keeps the Regular weight and no style.
    if (QString fam = findFamily(name); !fam.isEmpty()) {
        f.family_ = fam.toStdString();
        return f;
    }
    // "Family Style" or "FamilyStyle"/"Family-Style": try every family that
    // prefixes the name and one of its styles for the rest.
    const std::string want = squeeze(name);
    // Example: "DejaVuSans-Bold" squeezes to "dejavusansbold". The family "DejaVu Sans" squeezes
    // to the prefix "dejavusans", and the rest, "bold", matches the squeezed style "Bold".
    for (const QString& fam : QFontDatabase::families()) {
        std::string sf = squeeze(fam.toStdString());
        // The name must be strictly longer than the family, so a non-empty style part remains.
        if (want.size() <= sf.size() || want.compare(0, sf.size(), sf) != 0) continue;
        std::string rest = want.substr(sf.size());
        for (const QString& st : QFontDatabase::styles(fam)) {
            if (squeeze(st.toStdString()) == rest) {
                f.family_ = fam.toStdString();
                f.style_ = st.toStdString();
                // Storing the style's weight lets weight() report the face's weight rather than
                // Regular.
                f.weight_ = weightOfStyle(fam, st);
                return f;
            }
        }
    }
    return std::nullopt;
}

// 5 gives Regular and 9 gives Bold. 3 and 4 give Light, 7 and 8 give Semibold, 12 and above give
// Black, and anything below 2 gives UltraLight.
FontWeight Font::weightFromScale(int w) {
    if (w <= 1) return FontWeight::UltraLight;
    if (w == 2) return FontWeight::Thin;
    if (w <= 4) return FontWeight::Light;
    if (w == 5) return FontWeight::Regular;
    if (w == 6) return FontWeight::Medium;
    if (w <= 8) return FontWeight::Semibold;
    if (w == 9) return FontWeight::Bold;
    if (w <= 11) return FontWeight::Heavy;
    return FontWeight::Black;
}

// Only the family is checked. The weight is kept for toQFont to request, and Qt chooses the
// installed face.
std::optional<Font> Font::fromFamily(const std::string& family, int weight, double size) {
    QString fam = findFamily(family);
    if (fam.isEmpty()) return std::nullopt;
    Font f;
    f.kind_ = Kind::Named;
    f.family_ = fam.toStdString();
    f.weight_ = weightFromScale(weight);
    f.size_ = size;
    return f;
}

std::vector<std::string> Font::availableFamilies() {
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(f)) continue;
        out.push_back(f.toStdString());
    }
    std::sort(out.begin(), out.end());
    // Sorting puts equal names together, so unique drops the repeats.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string Font::fontName() const {
    if (!style_.empty()) return family_ + " " + style_;
    // Indexed by enum order, so the table must follow FontWeight's order; for example, a bold
    // system font gives "Noto Sans CJK SC Bold".
    static const char* const NAMES[] = {"UltraLight", "Thin", "Light", "Regular", "Medium",
                                        "Semibold", "Bold", "Heavy", "Black"};
    return family_ + " " + NAMES[int(weight_)];
}

Font Font::withSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

Font Font::withWeight(FontWeight w) const {
    Font f = *this;
    f.weight_ = w;
    // A new weight drops the named style, which would otherwise win both in fontName and in
    // toQFont's style name.
    f.style_.clear();
    return f;
}

double Font::ascender() const { return QFontMetricsF(toQFont(*this)).ascent(); }
double Font::descender() const { return -QFontMetricsF(toQFont(*this)).descent(); }
double Font::capHeight() const { return QFontMetricsF(toQFont(*this)).capHeight(); }
double Font::xHeight() const { return QFontMetricsF(toQFont(*this)).xHeight(); }
double Font::leading() const { return std::max(0.0, QFontMetricsF(toQFont(*this)).leading()); }
// With ascent 12, descent 3 and leading 1, the descender is -3, so the line height is 12 + 3 + 1 =
// 16.
double Font::lineHeight() const { return ascender() - descender() + leading(); }

}  // namespace platform
