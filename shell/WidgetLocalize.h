#pragma once

class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// Localisation of real widgets by their object names and prefixes: a form's
// numeric title and tool tip, then its children (Btn, Lbl, Chb, Rdo, Grp,
// Pnl, Pgs, Grd) as the localisation rules say.
void LocalizeWidget(QWidget* form);
// Menu captions and hints that are keys become their texts, recursively.
void LocalizeMenuBar(QMenuBar* bar);
void LocalizeQMenu(QMenu* menu);
// Tool-button hints (tool tips) become their texts without "&".
void LocalizeQToolBar(QToolBar* bar);
