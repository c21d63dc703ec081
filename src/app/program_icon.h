#pragma once
// Icons drawn in code, so that nothing at start-up reads an image file:
// QIcon from a file goes through QImageReader, which loads every image
// format plugin (and QtSvg for the SVG), about 0.8 MB and 4% of start-up's
// processor time for two small pictures.
#include <QIcon>

// The program's icon: a small card of 5 by 5 cells, red and blue picks on
// white, on the card's olive frame (the same picture as icons/palvo.svg,
// which the desktop files install), drawn at the usual sizes.
QIcon programIcon();
// Makes it the application's window icon, which every window without one of
// its own carries: the main window, both dialogs and the boxes.
void installProgramIcon();
// The arrow of the menu bar's extension button (shown when the window is
// too narrow for every menu), pointing along orientation.
QIcon menuExtensionIcon(Qt::Orientation orientation);
