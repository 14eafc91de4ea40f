#include "widgets/storable_text.h"

#include "storage/field_text.h"

#include <QStringEncoder>

namespace plendra {

Result<Lines> StorableLines(const QStringList& texts) {
    std::vector<std::string> utf8;
    utf8.reserve(size_t(texts.size()));
    for (const QString& text : texts) {
        // A lone surrogate, which UTF-8 cannot hold, becomes U+FFFD, which the check names
        // as a character that cannot be stored.
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(text);
        utf8.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    return FieldLinesFromUtf8(utf8);
}

QString BoxText(const QStringList& lines) {
    QString text = lines.join(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        text += u'\n';
    }
    return text;
}

QStringList BoxLines(const QString& boxText) {
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

}  // namespace plendra
