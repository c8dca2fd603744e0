#pragma once
// The networking package's one vocabulary. Two descriptions of the package name the same things
// differently; the code uses the names on the right. Kept here so a reader who meets a name on
// the left finds its class or member. Nothing includes this header: it is the table.
//
//   NetworkGameServer                  ServerHub
//     Update / Listen / ListenRelay      FrameUpdate / OpenPort, OpenAddressPort / OpenForRoom
//     Shutdown / Configure               Close / ApplyTopology
//     RegisterHandler / RegisterSystemHandlers   SetHandler / InstallHandlers
//     SendToAll / SendToReady / SendToObservers  SendToEveryone / SendToReadyPeers / SendToWatchers
//     SendWriterToReady                  SendWriterToReadyPeers
//     AddPlayerForConnection / ReplacePlayerForConnection   AddPlayerFor / ReplacePlayerFor
//     SetClientReady / SetLocalObjectOnServer / StartLocalClientObjects
//                                        MarkReadyFor / StoreServerObject / ActivateForLocalClient
//     IsActive / IsLocalClientActive / ListenPort / ServerHostId / UseWebSockets
//                                        isActive / hasLocalClient / listenPort / hostId / webSocketMode
//     OnConnected / OnDisconnected / OnData            OnPeerOpened / OnPeerClosed / OnPeerData
//     ReportConnectError / ReportDataError / ReportDisconnectError
//                                        OnPeerConnectFailed / OnPeerDataFailed / OnPeerDisconnectFailed
//   SimpleConnectionServer             ConnectionServer
//     SetConnectionAtIndex / RemoveConnectionAtIndex   PlaceConnection / ClearConnectionSlot
//   ServerConnectionAdapter            the hub's inner ConnectionServer
//   NetworkObjectRegistry              NetObjectRegistry
//     SetLocalObject / FindLocalObject / DestroyAllClientObjects / ClearSpawners / InvokeUnspawnHandler
//                                        StoreObject / ObjectFor / DisposeAll / ClearRegistrations / OfferToUnspawnHandler
//     RemoveLocalObject / GetNetworkIdentity / Shutdown   ForgetObject / TryGetIdentity / ResetRegistry
//     RegisterPrefab (prefab) / (prefab, hash) / (prefab, handlers)
//                                        RegisterPrefabByIdentity / RegisterPrefabWithHash / RegisterPrefabHandlers
//     UnregisterPrefab / RegisterSpawnHandler / UnregisterSpawnHandler / GetPrefab / GetSpawnHandler
//                                        DropPrefabHandlers / RegisterSpawnHandlers / DropSpawnHandlers / TryGetPrefab / TryGetSpawnHandler
//   MessageHandlerTable                HandlerTable
//     RegisterHandlerSafe / RegisterHandler / UnregisterHandler / ClearMessageHandlers / GetHandler
//                                        RegisterIfAbsent / Register / Unregister / Clear / Lookup
//   MessageHandler                     NetMessageHandler
//   AssetId128                         AssetHash128
//   reader ReadBoolean / ReadSingle / ReadString / ReadBytes / ReadBytesAndSize
//                                        ReadBool / ReadFloat / ReadText / ReadRaw / ReadSizedBytes
//   reader ReadTransform / ReadGameObject / ReadNetworkIdentity / ReadNetObjectId / ReadAssetId128
//                                        ReadTransformRef / ReadGameObjectRef / ReadIdentityRef / ReadObjectId / ReadAssetHash
//   reader Position / Length / SeekZero / Replace    cursor / capacity / Rewind / Reset
//   writer AsArraySegment              UsedSegment
//   NetworkGameClient                  ClientPeer
//   ClientObjectScene                  ClientWorld
//   LocalClient                        LocalClientPeer
//   LocalConnectionToClient            LoopbackToClient
//   NetworkComponentBase               NetworkScript
//   ScriptChecksumRegistry             ScriptChannelTable
//   ActiveTransport                    NetworkManager::transportLayer
//   ErrorReportMessage                 FaultCodeMessage
//   OwnerMessage (4)                   LocalPlayerMessage
//   PeerListMessage / PeerEntry (11)   PeerRosterMessage / PeerRecordMessage
//   PeerAuthorityMessage (18)          PeerPlayerOwnerMessage
//   ReconnectRequest (47)              PlayerReclaimMessage
//   the script checksum message (14)   ScriptChannelsMessage
//   slot id / observers / local-player authority      player number / watchers / ownerAuthority
//   CanBeSeenBy / CollectObservers / SetLocalVisibility   AcceptsWatcher / CollectWatchers / OnHostVisibility
//   NetworkMigrationManager::SendPeerInfo                 NetworkMigrationManager::BroadcastPeerList
//   ClientObjectScene::SetReconnectId  ClientWorld::SetReconnectTarget
//   NetworkManager singleton / network address / network port   NetworkManager::current / hostAddress / connectionPort
//   LogFilter DevEnabled / DebugEnabled / WarnEnabled / ErrorEnabled
//                                        showsVerbose / showsDebug / showsWarnings / showsErrors
//
// An operation only the left-hand description names keeps its name on the class that holds it
// (NetworkGameServer::BecomeHost is ServerHub::BecomeHost). The managed transport API and the
// matchmaking client keep their own names, which scripts and the service see (RoomServiceClient
// is MatchmakerClient, RoomDescription is JoinedMatch, RoomSummary is MatchListing).
