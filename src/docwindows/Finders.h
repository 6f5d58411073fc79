#pragma once

// Puts the finder windows behind the Find of every kind of document, and the goods
// information window behind "信息参考" of the goods picker. The application calls it once at
// start-up, after the pickers are installed.
void InstallFinders();
