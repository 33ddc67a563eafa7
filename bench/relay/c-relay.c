/* The second yardstick for the realtime benchmark, beside the Node relay in bench/peer: the same
 * minimal room relay in C on libwebsockets. It speaks what the Node relay speaks and answers with
 * the same bytes: joins and heartbeats get {"status":"ok","response":{}}, a broadcast goes to
 * every other member of its topic as {"topic":..,"event":"broadcast","ref":null,"join_ref":null,
 * "payload":..} with the payload as it came. Text that is not such a message is ignored. Listens on
 * 127.0.0.1 on a port the kernel picks and prints "listening on PORT". */
#include <libwebsockets.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Upper bound on the total bytes of a fragmented message. The reassembly buffer is allocated at
   this size, and a connection whose fragments would go past it is closed by returning -1 from the
   callback. A message that arrives in a single fragment is handed on directly and never checked
   against it. */
enum { max_message = 64 * 1024 };

/* Declared ahead so that membership can point to a connection before struct connection is defined
   below. */
struct connection;

/* A connection's place in a room: a topic it joined. */
struct membership {
    /* The room this membership belongs to. It is also used to reset room->members when this
       membership is the head of the room's list. */
    struct room *room;
    struct connection *connection;
    /* A room's members are doubly linked, so leave() can unlink one member without walking the
       room. A connection's memberships are singly linked because leave() only ever removes from
       their head. */
    struct membership *previous_in_room, *next_in_room;
    struct membership *next_of_connection;
};

/* Rooms form one global singly linked list that is searched by topic. leave() unlinks members but
   keeps the room, so a room outlives its last member and the next join finds it again. */
struct room {
    /* The topic's raw JSON text, quotes included, e.g. "\"lobby\"". Two spellings of the same
       string, one escaped and one not, therefore name different rooms. */
    char *topic;
    struct membership *members;
    struct room *next;
};

/* A message waiting for its socket to take it, with the room libwebsockets writes its header in. */
struct outgoing {
    struct outgoing *next;
    size_t length;
    /* lws_write needs LWS_PRE writable bytes in front of the payload. The text is copied in after
       them, so each message is allocated as its header, plus LWS_PRE, plus length. */
    unsigned char bytes[]; /* LWS_PRE, then the text */
};

/* Lives in the per-session memory libwebsockets allocates from the protocol's size. It is zeroed
   at LWS_CALLBACK_ESTABLISHED and released by leave() at LWS_CALLBACK_CLOSED. */
struct connection {
    struct lws *socket;
    struct membership *joined;
    /* FIFO of messages waiting to be written: first is sent next, and last allows appending
       without a walk. */
    struct outgoing *first, *last;
    /* Bytes gathered so far in incoming for the current fragmented message. It returns to 0 after
       the final fragment. */
    size_t received;
    char *incoming; /* a message arriving in fragments */
};

static struct room *rooms;
/* Set by the signal handler and read by the service loop in main. It is volatile so the loop
   re-reads it. */
static volatile int interrupted;

/* Compares lengths first, then bytes, because topic points into the received message and is not
   NUL-terminated. strndup keeps exactly length bytes. broadcast passes create = 0, so broadcasting
   to an unknown topic creates no room; join passes 1. */
static struct room *room_named(const char *topic, size_t length, int create)
{
    for (struct room *room = rooms; room; room = room->next)
        if (strlen(room->topic) == length && memcmp(room->topic, topic, length) == 0)
            return room;
    if (!create)
        return NULL;
    struct room *room = calloc(1, sizeof *room);
    room->topic = strndup(topic, length);
    room->next = rooms;
    rooms = room;
    return room;
}

static void queue(struct connection *to, const char *text, size_t length)
{
    /* Copies the text, so the caller may reuse or free its buffer at once. broadcast relies on
       this: it frees its text after queueing it to every recipient. */
    struct outgoing *message = malloc(sizeof *message + LWS_PRE + length);
    message->next = NULL;
    message->length = length;
    memcpy(message->bytes + LWS_PRE, text, length);
    if (to->last)
        to->last->next = message;
    else
        to->first = message;
    to->last = message;
    /* Asks for a LWS_CALLBACK_SERVER_WRITEABLE call, where the head of the queue is written as one
       text frame. */
    lws_callback_on_writable(to->socket);
}

/* The raw text of a JSON value starting at text[at]: a string, a number, a literal, or an object
 * or array with everything nested in it. Returns its end, or 0 when it is not complete. */
static size_t value_end(const char *text, size_t length, size_t at)
{
    /* Returns 0 both for failure and for "nothing here". A found value always ends after at, so a
       real end is never 0. */
    if (at >= length)
        return 0;
    if (text[at] == '"') {
        /* A backslash skips the next byte, so an escaped quote does not end the string. For
           example, "a\"b" ends after its last quote. */
        for (size_t i = at + 1; i < length; ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '"')
                return i + 1;
        }
        return 0;
    }
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        /* Nested strings are skipped through the recursive call, so braces or brackets inside them
           do not change depth. For example, {"k":"}"} ends at the final brace, not the quoted one. */
        for (size_t i = at; i < length; ++i) {
            if (text[i] == '"') {
                size_t end = value_end(text, length, i);
                if (!end)
                    return 0;
                i = end - 1;
            } else if (text[i] == '{' || text[i] == '[') {
                ++depth;
            } else if (text[i] == '}' || text[i] == ']') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return 0;
    }
    size_t i = at;
    /* A scalar runs up to the next delimiter, e.g. 123 in "123," ends 3 bytes after at. A NUL byte
       also stops it, because strchr matches the set's own terminator. */
    while (i < length && !strchr(",}] \t\r\n", text[i]))
        ++i;
    /* An empty scalar, for example when at points to a comma, counts as not complete. */
    return i > at ? i : 0;
}

/* A member's raw JSON text, pointing into the received buffer. A present value always has length
   of at least 1, so length 0 means the member was absent. */
struct field {
    const char *at;
    size_t length;
};

/* The only members the relay looks at. parse zeroes the struct, so any member not seen reads as
   absent. */
struct message {
    struct field topic, event, ref, join_ref, payload;
};

static size_t skip_space(const char *text, size_t length, size_t at)
{
    /* A NUL byte counts as space here too, since strchr finds the terminator of " \t\r\n". */
    while (at < length && strchr(" \t\r\n", text[at]))
        ++at;
    return at;
}

/* The top-level members of one JSON object, each as its raw text; 0 when the text is not one. */
static int parse(const char *text, size_t length, struct message *message)
{
    /* A bare {} parses as success with every member absent. */
    memset(message, 0, sizeof *message);
    size_t at = skip_space(text, length, 0);
    if (at >= length || text[at] != '{')
        return 0;
    at = skip_space(text, length, at + 1);
    if (at < length && text[at] == '}')
        return 1;
    for (;;) {
        size_t key_end = value_end(text, length, at);
        if (!key_end || text[at] != '"')
            return 0;
        const char *key = text + at + 1;
        size_t key_length = key_end - at - 2;
        at = skip_space(text, length, key_end);
        if (at >= length || text[at] != ':')
            return 0;
        at = skip_space(text, length, at + 1);
        size_t end = value_end(text, length, at);
        if (!end)
            return 0;
        struct field value = {text + at, end - at};
/* sizeof #name - 1 is the length of the stringized name, e.g. KEY(ref) compares exactly 3 bytes.
   Unknown keys are skipped, but their values must still be complete. For a repeated key, the later
   value wins. */
#define KEY(name) (key_length == sizeof #name - 1 && memcmp(key, #name, key_length) == 0)
        if (KEY(topic))
            message->topic = value;
        else if (KEY(event))
            message->event = value;
        else if (KEY(ref))
            message->ref = value;
        else if (KEY(join_ref))
            message->join_ref = value;
        else if (KEY(payload))
            message->payload = value;
#undef KEY
        at = skip_space(text, length, end);
        if (at < length && text[at] == ',') {
            at = skip_space(text, length, at + 1);
            continue;
        }
        /* Success needs only the closing brace. Whatever follows it in the text is never examined. */
        return at < length && text[at] == '}';
    }
}

static int is(struct field field, const char *text)
{
    /* Compares raw JSON text, so callers pass the quotes as well, e.g. "\"heartbeat\"". */
    return field.length == strlen(text) && memcmp(field.at, text, field.length) == 0;
}

/* A missing member is written as the Node relay writes undefined: left out, or null for join_ref. */
static void reply(struct connection *to, const struct message *message)
{
    /* Topic, ref and join_ref are echoed as raw text. For example, topic "r" with ref "1" and no
       join_ref gives
       {"topic":"r","event":"phx_reply","ref":"1","join_ref":null,"payload":{"status":"ok","response":{}}}. */
    char text[1024];
    int length = snprintf(text, sizeof text, "{%s%.*s%s\"event\":\"phx_reply\"%s%.*s,\"join_ref\":%.*s,\"payload\":{\"status\":\"ok\",\"response\":{}}}",
        message->topic.length ? "\"topic\":" : "", (int)message->topic.length, message->topic.at, message->topic.length ? "," : "",
        message->ref.length ? ",\"ref\":" : "", (int)message->ref.length, message->ref.at,
        (int)(message->join_ref.length ? message->join_ref.length : 4), message->join_ref.length ? message->join_ref.at : "null");
    /* A reply that would not fit in 1024 bytes is not sent at all. */
    if (length > 0 && (size_t)length < sizeof text)
        queue(to, text, (size_t)length);
}

static void join(struct connection *connection, const struct message *message)
{
    /* A join without a topic gets no reply. */
    if (!message->topic.length)
        return;
    struct room *room = room_named(message->topic.at, message->topic.length, 1);
    int already = 0;
    /* Looks for an existing membership of this room. A repeated join is still answered but adds no
       second membership, which would otherwise make broadcasts arrive twice. */
    for (struct membership *m = connection->joined; m; m = m->next_of_connection)
        already |= m->room == room;
    if (!already) {
        struct membership *m = calloc(1, sizeof *m);
        m->room = room;
        m->connection = connection;
        m->next_in_room = room->members;
        if (room->members)
            room->members->previous_in_room = m;
        room->members = m;
        m->next_of_connection = connection->joined;
        connection->joined = m;
    }
    reply(connection, message);
}

static void broadcast(struct connection *from, const struct message *message)
{
    /* The sender does not need to have joined. It is only left out of the fan-out. */
    struct room *room = message->topic.length ? room_named(message->topic.at, message->topic.length, 0) : NULL;
    if (!room)
        return;
    /* The fixed part of the template is 68 bytes plus the terminator, so 128 spare bytes always
       leave room for the topic and payload. */
    size_t length = message->topic.length + message->payload.length + 128;
    char *text = malloc(length);
    int written = snprintf(text, length, "{\"topic\":%.*s,\"event\":\"broadcast\",\"ref\":null,\"join_ref\":null%s%.*s}",
        (int)message->topic.length, message->topic.at, message->payload.length ? ",\"payload\":" : "", (int)message->payload.length,
        message->payload.at);
    if (written < 0 || (size_t)written >= length) {
        free(text);
        return;
    }
    /* The text is built once and queue copies it for each other member. */
    for (struct membership *m = room->members; m; m = m->next_in_room)
        if (m->connection != from)
            queue(m->connection, text, (size_t)written);
    free(text);
}

static void receive(struct connection *connection, const char *text, size_t length)
{
    struct message message;
    if (!parse(text, length, &message))
        return;
    /* Events are compared as quoted JSON strings. Any other event, and any text that does not
       parse, is dropped without a reply. */
    if (is(message.event, "\"phx_join\""))
        join(connection, &message);
    else if (is(message.event, "\"heartbeat\""))
        reply(connection, &message);
    else if (is(message.event, "\"broadcast\""))
        broadcast(connection, &message);
}

static void leave(struct connection *connection)
{
    /* Unlinks each membership from its room, taking care of the case where it is the room's head,
       before freeing it. Rooms themselves stay. */
    while (connection->joined) {
        struct membership *m = connection->joined;
        connection->joined = m->next_of_connection;
        if (m->previous_in_room)
            m->previous_in_room->next_in_room = m->next_in_room;
        else
            m->room->members = m->next_in_room;
        if (m->next_in_room)
            m->next_in_room->previous_in_room = m->previous_in_room;
        free(m);
    }
    /* Frees messages that were never written. The connection struct itself is memory owned by
       libwebsockets. */
    while (connection->first) {
        struct outgoing *next = connection->first->next;
        free(connection->first);
        connection->first = next;
    }
    free(connection->incoming);
}

static int callback(struct lws *socket, enum lws_callback_reasons reason, void *user, void *in, size_t length)
{
    /* user is this session's struct connection, sized by the protocols table in main. */
    struct connection *connection = user;
    switch (reason) {
    case LWS_CALLBACK_ESTABLISHED: {
        memset(connection, 0, sizeof *connection);
        connection->socket = socket;
        int on = 1;
        /* Turns off Nagle's delay, so small frames leave at once instead of waiting to be batched,
           which would distort the latencies being measured. */
        setsockopt(lws_get_socket_fd(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        break;
    }
    case LWS_CALLBACK_RECEIVE:
        /* A message that came in one piece is handled in place, without copying. */
        if (lws_is_first_fragment(socket) && lws_is_final_fragment(socket)) {
            receive(connection, in, length);
            break;
        }
        /* Checked before copying, so incoming can never overflow its max_message bytes. */
        if (connection->received + length > max_message)
            return -1;
        /* Allocated once per connection and reused for every later fragmented message. leave()
           frees it. */
        if (!connection->incoming)
            connection->incoming = malloc(max_message);
        memcpy(connection->incoming + connection->received, in, length);
        connection->received += length;
        if (lws_is_final_fragment(socket)) {
            receive(connection, connection->incoming, connection->received);
            connection->received = 0;
        }
        break;
    case LWS_CALLBACK_SERVER_WRITEABLE: {
        struct outgoing *message = connection->first;
        if (!message)
            break;
        /* One queued message per writable event. A short write closes the connection by returning
           -1. */
        if (lws_write(socket, message->bytes + LWS_PRE, message->length, LWS_WRITE_TEXT) < (int)message->length)
            return -1;
        connection->first = message->next;
        if (!connection->first)
            connection->last = NULL;
        free(message);
        /* Asks again while messages remain, so the queue drains one frame per writable callback. */
        if (connection->first)
            lws_callback_on_writable(socket);
        break;
    }
    case LWS_CALLBACK_CLOSED:
        leave(connection);
        break;
    default:
        break;
    }
    return 0;
}

static void stop(int signal_number)
{
    (void)signal_number;
    /* Only sets the flag. The loop notices it once lws_service returns. */
    interrupted = 1;
}

int main(void)
{
    /* The per-session size makes libwebsockets allocate a struct connection for each socket. The
       all-NULL entry ends the list. */
    static const struct lws_protocols protocols[] = {
        {"relay", callback, sizeof(struct connection), 4096, 0, NULL, 0},
        {NULL, NULL, 0, 0, 0, NULL, 0},
    };
    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    lws_set_log_level(LLL_ERR, NULL);
    struct lws_context_creation_info info;
    memset(&info, 0, sizeof info);
    /* Port 0 lets the kernel choose a port, which is read back from the default vhost and printed
       so a benchmark can connect. */
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = protocols;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    struct lws_context *context = lws_create_context(&info);
    if (!context) {
        fprintf(stderr, "c-relay: could not start\n");
        return 1;
    }
    printf("listening on %d\n", lws_get_vhost_listen_port(lws_get_vhost_by_name(context, "default")));
    fflush(stdout);
    /* Runs until a signal arrives or lws_service reports an error. */
    while (!interrupted && lws_service(context, 0) >= 0) {
    }
    lws_context_destroy(context);
    return 0;
}
