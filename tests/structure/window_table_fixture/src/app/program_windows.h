/*
 * Forward declares five window classes, TForm1 to TForm5, without definitions.
 */
#pragma once

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
