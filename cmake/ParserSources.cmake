# The sources that read bytes from outside, with what they need and nothing that waits on a
# coroutine: the program's and the backend's libraries are built from these and the rest, and the
# fuzz project (tests/fuzz) from these alone, so that a parser is fuzzed as it is shipped.
# Paths relative to src/ and to server/.
set(WUMPETS_CORE_PARSER_SOURCES
  Platform/AppConfig.cpp
  Platform/Date.cpp
  Platform/Error.cpp
  Platform/JsonReader.cpp
  Platform/JsonWriter.cpp
  Platform/Log.cpp
  Platform/Paths.cpp
  Platform/Realtime/PhoenixMessage.cpp
  Platform/Realtime/PresenceTable.cpp
  Platform/WebSocketFrame.cpp
  Platform/WebSocketMessage.cpp
  Models/Achievement.cpp
  Models/AchievementRequirement.cpp
  Models/ActivityData.cpp
  Models/ChallengeRequirement.cpp
  Models/CloudSkin.cpp
  Models/DailyChallenge.cpp
  Models/DailyStats.cpp
  Models/PlayerInventory.cpp
  Models/PlayerPresence.cpp
  Models/PlayerState.cpp
  Models/PlayerWallet.cpp
  Models/RewardItem.cpp
  Models/RoomCode.cpp
  Models/Skin.cpp
  Models/SkinRemoteURLs.cpp
  Models/TapBroadcast.cpp
  Character/CloudSkinError.cpp
  Character/HatPicture.cpp
  Character/SkinFrameFile.cpp
  Multiplayer/InviteLink.cpp
)
set(WUMPETS_SERVER_PARSER_SOURCES
  BackendDatabase.cpp
  ClientAddress.cpp
  EventWindow.cpp
  HttpHead.cpp
  Jwt.cpp
  RateLimiter.cpp
  RedeemFunction.cpp
  RestApi.cpp
)
