#pragma once

class QWidget;

// The help topics: HTML pages of the help folder the message file names
// (key "HelpFolder", relative to the program folder), found through its
// map file "topics.map" (lines "context=page.html"). A missing topic shows
// the contents page.
void ShowHelpTopic(int context, QWidget* parent = nullptr);
void ShowHelpContents(QWidget* parent = nullptr);
void ShowHelpIndex(QWidget* parent = nullptr);

class QMenuBar;
// F1 on a highlighted menu item opens its topic: an item's "helpContext"
// property when set, otherwise its menu's first number (File 100, Edit 200,
// Project 300, View 400, Insert 500, Options 600, Tools 700, Selection 800)
// plus its place among the menu's items (every Tools item is 700).
void InstallMenuHelp(QMenuBar* bar);
// The context number F1 opens for a menu item (0 when it has none).
int MenuHelpContext(const class QAction* item);
