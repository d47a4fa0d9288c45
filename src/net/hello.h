// The first words of a connection: both sides say hello (protocol, game version, what plays
// their side), and a game that cannot play with the other refuses it, naming both versions. The
// link's own; nothing above src/net calls these.
#pragma once

#include "net/link.h"

void say_hello(NetLink &link, _ENetPeer *peer);
// A host that has its player already turns another away.
void refuse_as_full(NetLink &link, _ENetPeer *peer);
// The other side's Hello or Refuse, as the link received it from its peer.
void hear_hello(NetLink &link, const NetMessage &m);
void hear_refusal(NetLink &link, const NetMessage &m);
