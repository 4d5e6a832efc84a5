// The host step of the module start-up: the host started through the
// bridge, with the callback tables of every layer handed to the .NET side.
#pragma once

namespace velmora {

// Starts or joins the .NET runtime (first run only), binds the ExchangeHost
// delegates, registers the callbacks, calls InitServices and binds the
// ObjectHost delegates (first run only).  Returns 0, or -1 with an exception
// pending: TypeError with the text of a failed start or binding, or the
// error the .NET side raised during a registration call.  The runtime is
// shut down at process exit (see open_host, host/host_start.h).
int start_host(const char* assembly_name, const char* family_prefix);

}  // namespace velmora
