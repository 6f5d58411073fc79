#include "masterdata/DataImporter.h"
