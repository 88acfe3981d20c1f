/*
 * A function-local static: one observer, built on first use.
 */
#include "app/SkinObserver.h"

namespace t47 {

ObserverImpl<SkinChangedParam>& SkinObserver()
{
    static ObserverImpl<SkinChangedParam> observer;
    return observer;
}

} // namespace t47
