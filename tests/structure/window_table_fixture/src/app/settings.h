/*
 * Defines TForm2 as an empty class derived from QWidget.
 */
#pragma once

class TForm2 : public QWidget {};
