/*
 * Defines the one document that the storage code here shares.
 */
#include "storage/document_state.h"

DocumentState theDocument;
