#include "widgets/storable_text.h"

#include "storage/blocks.h"
#include "widgets/cp1251.h"

namespace plendra {

Result<Lines> StorableLines(const QStringList& texts) {
    // Line breaks are storable, so the joined texts show every unstorable character once.
    const QString unencodable = UnencodableCharacters(texts.join(u'\n'));
    if (!unencodable.isEmpty()) {
        return Refusal(
            "Текст содержит символы, которые нельзя сохранить: " + unencodable.toStdString() + ".");
    }
    Lines lines;
    lines.reserve(size_t(texts.size()));
    for (const QString& text : texts) {
        // A line break typed or pasted into a one-line field would split the record's line
        // in two and shift every line after it.
        if (text.contains(u'\n') || text.contains(u'\r')) {
            return Refusal("Поле не может содержать перевод строки.");
        }
        std::string line = ToCp1251(text);
        if (const auto tag = MatchingTagLine(line)) {
            return Refusal("Поле не может совпадать со служебной строкой " + std::string(*tag) +
                           ".");
        }
        lines.push_back(std::move(line));
    }
    return lines;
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
