/*
 * Carries text between code-page bytes and Qt strings one character at a time through the current
 * CodePage. The path functions bypass that table: they leave the path form to the platform layer
 * and exchange a std::string with Qt, which reads and writes it as UTF-8.
 */
#include "editor/ui/QtText.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

QString ToQString(std::string_view bytes) {
    const CodePage& page = CodePage::Current();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(page.ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QString ToQString(const LString& text) {
    return ToQString(text.View());
}

LString FromQString(const QString& text, bool* lossless) {
    const CodePage& page = CodePage::Current();
    LString bytes;
    bytes.Reserve(static_cast<int>(text.size()));
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text.at(i).unicode();
        // A surrogate pair is joined into one code point and both halves are consumed, so a
        // character beyond U+FFFF that the page lacks costs one '?', not two.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const int b = page.FromUnicode(ch);
        if (b < 0) {
            ok = false;
            bytes += '?';
        } else {
            bytes += static_cast<char>(b);
        }
    }
    if (lossless)
        *lossless = ok;
    return bytes;
}

QString ToNativeDisplayPath(const LString& programPath) {
    return QString::fromStdString(platform::NativePath(programPath));
}

LString FromNativeDisplayPath(const QString& nativePath) {
    return platform::FromNativePath(nativePath.toStdString());
}
