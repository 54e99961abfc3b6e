// The module's second registration wave, run by LibInit.
#pragma once

void register_with_host();
