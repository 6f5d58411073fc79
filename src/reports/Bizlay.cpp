#include "reports/Bizlay.h"
