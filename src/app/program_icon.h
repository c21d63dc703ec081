#pragma once
// The program's icon: a small card of 5 by 5 cells, red and blue picks on
// white, on the card's olive frame. It is an SVG in the program's resources,
// so Qt's SVG icon plugin must be installed where the program runs.
#include <QIcon>

QIcon programIcon();
// Makes it the application's window icon, which every window without one of
// its own carries: the main window, both dialogs and the boxes.
void installProgramIcon();
