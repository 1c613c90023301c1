/*
 * Hands the text to the stream's own buffer, so a null character in it ends the output early.
 */
#include "consoletext.h"

void printText(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}
