/*
 * Defines TForm4 as an empty class derived from QWidget.
 */
#pragma once

class TForm4 : public QWidget {};
