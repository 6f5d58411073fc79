#include "documents/Dblay.h"
