#pragma once

// The skin records.
#include "Models/CloudSkin.h"
#include "Models/Skin.h"
#include "Models/SkinFrame.h"
#include "Models/SkinRemoteURLs.h"
