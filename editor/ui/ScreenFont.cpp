/*
 * Turns a font name and line height into a QFont, then measures that font for drawing text in
 * fixed cells. Make picks the family and searches for a pixel size; the constructor measures the
 * font it is given and fills two tables indexed by byte. The tables follow the code page current
 * at construction, so another page needs a new ScreenFont.
 */
#include "editor/ui/ScreenFont.h"

#include "base/CodePage.h"
#include "editor/ui/QtText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

namespace {

QString FamilyFor(const LString& name) {
    const QString wanted = ToQString(name).trimmed();
    if (!wanted.isEmpty() && wanted.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) != 0) {
        const QStringList families = QFontDatabase::families();
        for (const QString& family : families)
            if (family.compare(wanted, Qt::CaseInsensitive) == 0)
                return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

bool IsFixedsys(const LString& name) {
    return ToQString(name).trimmed().compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0;
}

} // namespace

QFont ScreenFont::Make(const LString& name, int cellHeight) {
    if (IsFixedsys(name)) {
        // The bitmap font of that name had one size whatever was asked; the
        // system's fixed font at its own size stands in for it.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setKerning(false);
        return font;
    }
    QFont font(FamilyFor(name));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Without a wanted height the fixed font's point size is borrowed. Qt gives -1 for a font
    // sized in pixels, and then the default size stays.
    if (cellHeight <= 0) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (fixed.pointSizeF() > 0)
            font.setPointSizeF(fixed.pointSizeF());
        return font;
    }
    int best = 1;
    for (int pixels = 1; pixels <= 2 * cellHeight + 4; ++pixels) {
        font.setPixelSize(pixels);
        const int height = QFontMetrics(font).height();
        if (height == cellHeight) {
            best = pixels;
            break;
        }
        // The last size that came out too low is kept in case none matches. For a cell height of
        // 16, with 12 pixels giving 15 and 13 giving 17, best stays 12.
        if (height < cellHeight)
            best = pixels;
    }
    // The search leaves the font at the last size tried, so the chosen one must be set again.
    font.setPixelSize(best);
    return font;
}

ScreenFont::ScreenFont(const QFont& font) : FFont(font), FRawFont(QRawFont::fromFont(font)) {
    const QFontMetrics metrics(font);
    FCellWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
    FCellHeight = std::max(1, metrics.height());
    FAscent = metrics.ascent();
    const CodePage& page = CodePage::Current();
    for (int b = 0; b < 256; ++b) {
        const QChar ch(page.ToUnicode(static_cast<unsigned char>(b)));
        const int width = metrics.horizontalAdvance(ch);
        quint32 glyph = 0;
        int count = 1;
        const bool inFont = FRawFont.isValid() && FRawFont.supportsCharacter(ch) &&
                            FRawFont.glyphIndexesForChars(&ch, 1, &glyph, &count) && glyph != 0;
        FGlyphs[static_cast<size_t>(b)] = glyph;
        // A space joins a run whatever its glyph or width; other bytes need a real glyph, not
        // index 0, exactly one cell wide.
        FJoinsRun[static_cast<size_t>(b)] = b == ' ' || (inFont && width == FCellWidth);
    }
}
