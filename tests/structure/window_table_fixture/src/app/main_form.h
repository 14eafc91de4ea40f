/*
 * Defines TForm1 as a main window, TForm9 as a widget.
 */
#pragma once

class TForm1 : public QMainWindow {};
class TForm9 : public QWidget {};
