#pragma once

#include <QString>

// The texts of the about and version history windows and of the donation page.
namespace InfoTexts {

// "1.05-B".
QString version();
// The seven releases in order, separated by "\r----\r"; the lines of a release are separated by "\r".
QString releaseNotes();
// The donation page, written as one piece without line breaks.
QString donationPage();

QString webAddress();
// Main programming, design, secondary programming, rights notice.
QStringList creditLines();

inline const char* const donationFileName = "faireundon.html";

} // namespace InfoTexts
