#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace plendra {

// The one place where the database's Windows-1251 bytes meet Qt's Unicode strings.
QString FromCp1251(std::string_view bytes);

// Characters that Windows-1251 cannot hold become the substitute byte 0x1A; check with
// UnencodableCharacters first where that would lose data.
std::string ToCp1251(const QString& text);

// The Windows-1251 bytes of text written straight into bytes (empty before), with no copy made
// on the way: for a password, whose every copy is wiped. A character Windows-1251 cannot hold
// is substituted; false then.
bool EncodeCp1251Into(const QString& text, std::string& bytes);

// The distinct characters of text that Windows-1251 cannot hold, in order of first appearance;
// empty when the whole text can be stored.
QString UnencodableCharacters(const QString& text);

}  // namespace plendra
