#pragma once

class QString;

// Tells the user something through the desktop's own notifications (the freedesktop
// Notifications service on the session bus): for a desktop where any window of the app's
// would take the keyboard from whoever has it. Sent without waiting for an answer; where
// no notification service runs, nothing shows.
void notifyDesktop(const QString& summary, const QString& body);
