/*
 * Converts text between QString and single-byte strings with Qt's converters. Each call builds its
 * own converter, so no error carries over from one text to the next. Where loss matters, it is
 * detected by the encoder's error flag together with a count of question marks.
 */
#include "widgets/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace plendra {

namespace {
constexpr const char* kCodec = "windows-1251";
}

QString FromCp1251(std::string_view bytes) {
    QStringDecoder decoder(kCodec);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string ToCp1251(const QString& text) {
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool EncodeCp1251Into(const QString& text, std::string& bytes) {
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    // requiredSpace is an upper bound, so appendToBuffer cannot overrun and the later resize only
    // shrinks within the same allocation.
    bytes.assign(std::size_t(encoder.requiredSpace(text.size())), '\0');
    const char* const end = encoder.appendToBuffer(bytes.data(), text);
    bytes.resize(std::size_t(end - bytes.data()));
    // Should a substitute come out as '?' with no error reported, the counts differ: "日?" would
    // give two against the text's one.
    return !encoder.hasError() &&
           std::count(bytes.begin(), bytes.end(), '?') == qsizetype(text.count(u'?'));
}

QString UnencodableCharacters(const QString& text) {
    {
        QStringEncoder whole(kCodec, QStringConverter::Flag::Stateless);
        const QByteArray bytes = whole.encode(text);
        if (!whole.hasError() && bytes.count('?') == text.count(u'?')) {
            return {};
        }
    }
    QString missing;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, width);
        // A new encoder for each character, as hasError stays set once raised and would mark the
        // encodable characters after it as lost.
        QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(character);
        const bool lost = encoder.hasError() || (bytes == "?" && character != u"?");
        if (lost && !missing.contains(character)) {
            missing += character;
        }
        i += width;
    }
    return missing;
}

}  // namespace plendra
