#pragma once

#include <QString>
#include <QStringView>

// Letters and signs outside Latin-1 in their Latin spelling, by one table for every document
// the program writes: the invoice XML (Latin-1 only) and the PDF text (Windows ANSI), so that
// "Łukasz", "Čapek" or "Иваново" read "Lukasz", "Capek" and "Ivanovo" in both.
//
// A letter with a mark Latin-1 lacks keeps its letter ("Ő" is "O"); Greek and Cyrillic are
// spelt out ("Ж" is "ZH", "Жанна" is "Zhanna"); a letter of another script is "?".

// The spelling of c, a character outside Latin-1; next is the character after it, whose case
// decides whether a capital spelt with several letters is all capitals.
QString LatinSpelling(char32_t c, char32_t next);
// text with every character outside Latin-1 spelt as above; Latin-1 stays as it is.
QString Transliterated(QStringView text);
