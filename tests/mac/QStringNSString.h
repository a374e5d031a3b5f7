#pragma once

// Qt declares QString::fromNSString and QString::toNSString only when it is built for Apple systems.
// The checks of the Objective-C++ files against GNUstep include this header first: it includes
// qstring.h once with those two declarations switched on (its dependencies before, unchanged), so
// the files compile as they do on a Mac. The macOS driver (driver/MacDriver.mm) defines the two functions.

#include <QtCore/qglobal.h>

#include <QtCore/qanystringview.h>
#include <QtCore/qarraydata.h>
#include <QtCore/qbytearray.h>
#include <QtCore/qbytearrayview.h>
#include <QtCore/qchar.h>
#include <QtCore/qnamespace.h>
#include <QtCore/qstringalgorithms.h>
#include <QtCore/qstringliteral.h>
#include <QtCore/qstringtokenizer.h>

#if !defined(Q_OS_DARWIN)
#define Q_OS_DARWIN
#include <QtCore/qstring.h>
#undef Q_OS_DARWIN
#else
#include <QtCore/qstring.h>
#endif
