// Asio and Beast are built in separate-compilation mode (see the top-level build): their
// non-template code is compiled once, here, instead of in every file that uses them.

// GCC's -Wnull-dereference reports false positives inside Asio's type-erased executors
// and scheduler once they are inlined; they are not in this code.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
