/*
 * Registers the document class with the toolkit's run-time type information, which the document
 * template's CLASSINFO(COrvantaDoc) needs to create documents.
 */
#include "orvantadoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(COrvantaDoc, wxDocument);
