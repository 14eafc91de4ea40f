#pragma once

namespace plendra {

// The program's title: the task bar entry, the caption of plain message boxes and the start of
// the main window's title.
inline constexpr char kProgramTitle[] = "Tavimo Plendra 2.2DB";

// Who made the program: the About window's author line and the end of the main window's
// title.
inline constexpr char kAuthor[] = "Разработчики Plendra";

// The root of the maker's web site, where the update information page lives.
inline constexpr char kMakerSite[] = "https://plendra.example/";

}  // namespace plendra
