#pragma once
// Fonts: a plain value describing a face at a size in points. The system
// fonts fall back to CJK and emoji faces for characters their Latin face
// lacks. Metrics are Qt's (not the original platform's).

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

class Font {
public:
    // The regular system font of 13 points.
    Font();

    static Font system(double size, FontWeight weight = FontWeight::Regular);
    static Font boldSystem(double size) { return system(size, FontWeight::Bold); }
    // System font whose digits all have one width (for counters and clocks).
    static Font monospacedDigitSystem(double size, FontWeight weight = FontWeight::Regular);
    // Fixed-pitch system font.
    static Font monospacedSystem(double size, FontWeight weight = FontWeight::Regular);
    // The font of that exact name: a family name ("DejaVu Sans"), a family
    // and style ("DejaVu Sans Bold") or a PostScript-like name
    // ("DejaVuSans-Bold"). Absent when no installed font bears it.
    static std::optional<Font> named(const std::string& name, double size);
    // The font manager's lookup: the face of `family` closest to `weight` on
    // the 0...15 scale (5 regular, 9 bold). Absent for an unknown family.
    static std::optional<Font> fromFamily(const std::string& family, int weight, double size);
    // Installed font families, sorted, without duplicates.
    static std::vector<std::string> availableFamilies();
    // The 0...15 weight scale mapped to our weights.
    static FontWeight weightFromScale(int weight);

    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    // The primary family ("" for none) and a display name of the face.
    const std::string& familyName() const { return family_; }
    std::string fontName() const;
    bool isSystemFont() const { return kind_ != Kind::Named; }
    bool hasMonospacedDigits() const { return kind_ == Kind::MonoDigit || kind_ == Kind::Mono; }

    Font withSize(double size) const;
    Font withWeight(FontWeight w) const;

    // Metrics in points: ascender above the baseline (positive), descender
    // below it (NEGATIVE, as the original platform gives it), cap height,
    // x-height, leading, and the default line height
    // (ascender - descender + leading).
    double ascender() const;
    double descender() const;
    double capHeight() const;
    double xHeight() const;
    double leading() const;
    double lineHeight() const;

    enum class Kind { System, MonoDigit, Mono, Named };
    Kind kind() const { return kind_; }
    const std::string& style() const { return style_; }

    friend bool operator==(const Font&, const Font&) = default;

private:
    Kind kind_ = Kind::System;
    std::string family_;
    std::string style_;     // a named style ("Bold Italic") of a named face, else ""
    FontWeight weight_ = FontWeight::Regular;
    double size_ = 13;
};

}  // namespace platform
