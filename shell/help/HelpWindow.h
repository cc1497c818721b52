#pragma once

class QWidget;

// The help topics: HTML pages of the help folder the message file names
// (key "HelpFolder", relative to the program folder), found through its
// map file "topics.map" (lines "context=page.html"). A missing topic shows
// the contents page.
void ShowHelpTopic(int context, QWidget* parent = nullptr);
void ShowHelpContents(QWidget* parent = nullptr);
void ShowHelpIndex(QWidget* parent = nullptr);
