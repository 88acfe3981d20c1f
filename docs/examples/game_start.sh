#!/bin/sh
# A game lights the current device with mode 5 for five seconds when a round starts.
t47-send Game_Start 0 5
