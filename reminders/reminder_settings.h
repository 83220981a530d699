// Which to-do lists the person asked not to be reminded of: a setting of the user's, kept
// in the settings folder (reminders, in PmConfigFolder()) and never in the document, so
// that a document shared with others reminds each as they chose. A list is named by its
// document's absolute path and its place in the outline; lists not named remind.
#pragma once

#include <string>

// The place of a list: its index among its siblings at each level from the top-level
// entry down, joined by dots ("0.2.1").
bool RemindersOn(const std::string& documentPath, const std::string& place);
// Answers false when the setting could not be written (it holds for this run all the same).
bool SetRemindersOn(const std::string& documentPath, const std::string& place, bool on);
// The settings are read again at the next question (a test changed the folder).
void ForgetReminderSettings();
