#pragma once

// Who the program is: its title, author and home page.

namespace vellomar {

inline constexpr const char* kApplicationTitle = "Vellomar 1.0.2";
inline constexpr const char* kAuthor = "Jonas Vellmar";
inline constexpr const char* kHomePage = "http://www.example.org/vellomar/";

// Gives the running application its title (caption of plain message boxes,
// task-bar entry). Call once, right after the application object exists.
void InitApplication();

} // namespace vellomar
