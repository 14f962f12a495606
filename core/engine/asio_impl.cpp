// Asio and Beast are built in separate-compilation mode (see the top-level build): their
// non-template code is compiled once, here, instead of in every file that uses them.

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
