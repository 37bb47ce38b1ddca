#include "ar/ScanPanel.h"
