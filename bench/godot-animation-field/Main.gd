# N textured 8 x 8 sprites cut from one 64 x 32 page (32 cells), every flip, in rows of 64 half
# a cell apart, each under a still Node2D at its place, as the player's animation field lays them
# out; each sprite's AnimationPlayer plays one shared 2 s looping animation, linear between keys
# half a second apart, of its position (a 16-pixel square walked round from the rest), rotation
# (a full turn), scale (1, 2, 1, 2, 1) and modulate colour, the keys of the player's clip
# (Tools/SpriteField/AnimationFieldClip.cpp; y and the turn mirrored, Godot's y being down);
# 30 frames a second; quits after --frames=F frames. Arguments after "--": --sprites=N --frames=F [--cpu-from=A
# --cpu-to=B]: at frame B one line gives the process's CPU (every thread) and wall time a frame
# since frame A, as the player's --log-cpu does.
extends Node2D

const CELL = 8
const PAGE_WIDTH = 64
const PAGE_HEIGHT = 32
const SCREEN = 512
const LENGTH = 2.0
# x, y, degrees, scale, r, g, b, a at 0, 0.5, 1, 1.5 and 2 s.
const POSES = [[0, 0, 0, 1, 1, 1, 1, 1], [16, 0, 90, 2, 1, 0.5, 0.25, 1], [16, 16, 180, 1, 0.25, 1, 0.5, 1],
	[0, 16, 270, 2, 0.5, 0.25, 1, 1], [0, 0, 360, 1, 1, 1, 1, 1]]

var frames = 0
var frame_limit = 300
var cpu_from = 0
var cpu_to = 0
var cpu_at_from = 0.0
var wall_at_from = 0

# The process's user and system CPU in ms: /proc/self/stat's utime and stime, in the kernel's
# 100 ticks a second (fields 14 and 15, counted after the command's closing bracket).
func _cpu_ms():
	var file = File.new()
	if file.open("/proc/self/stat", File.READ) != OK:
		return -1.0
	var line = file.get_line()
	file.close()
	var fields = line.substr(line.rfind(")") + 2, line.length()).split(" ")
	return (int(fields[11]) + int(fields[12])) * 10.0

func _argument(name, fallback):
	for argument in OS.get_cmdline_args():
		if argument.begins_with("--" + name + "="):
			return int(argument.split("=")[1])
	return fallback

func _page():
	var image = Image.new()
	image.create(PAGE_WIDTH, PAGE_HEIGHT, false, Image.FORMAT_RGBA8)
	image.lock()
	for y in range(PAGE_HEIGHT):
		for x in range(PAGE_WIDTH):
			var cell = (y / CELL) * (PAGE_WIDTH / CELL) + x / CELL
			var edge = x % CELL == 0 or y % CELL == 0 or x % CELL == CELL - 1 or y % CELL == CELL - 1
			var c = Color8(64 + (cell * 37) % 192, 64 + (cell * 91) % 192, 64 + (cell * 53) % 192)
			if edge:
				c = Color(c.r / 2, c.g / 2, c.b / 2, 1)
			image.set_pixel(x, PAGE_HEIGHT - 1 - y, c)
	image.unlock()
	var texture = ImageTexture.new()
	texture.create_from_image(image, 0)
	return texture

func _track(animation, property):
	var track = animation.add_track(Animation.TYPE_VALUE)
	animation.track_set_path(track, ".:" + property)
	animation.track_set_interpolation_type(track, Animation.INTERPOLATION_LINEAR)
	animation.value_track_set_update_mode(track, Animation.UPDATE_CONTINUOUS)
	for k in range(POSES.size()):
		var p = POSES[k]
		var value
		if property == "position":
			value = Vector2(p[0], -p[1])
		elif property == "rotation_degrees":
			value = -p[2]
		elif property == "scale":
			value = Vector2(p[3], p[3])
		else:
			value = Color(p[4], p[5], p[6], p[7])
		animation.track_insert_key(track, k * LENGTH / (POSES.size() - 1), value)

func _clip():
	var animation = Animation.new()
	animation.length = LENGTH
	animation.loop = true
	for property in ["position", "rotation_degrees", "scale", "modulate"]:
		_track(animation, property)
	return animation

func _ready():
	var count = _argument("sprites", 200)
	frame_limit = _argument("frames", 300)
	cpu_from = _argument("cpu-from", 0)
	cpu_to = _argument("cpu-to", 0)
	Engine.target_fps = 30
	var page = _page()
	var columns = SCREEN / CELL
	var rows = SCREEN / (CELL / 2)
	var page_columns = PAGE_WIDTH / CELL
	var cells = page_columns * (PAGE_HEIGHT / CELL)
	var clip = _clip()
	for i in range(count):
		var sprite = Sprite.new()
		sprite.texture = page
		sprite.region_enabled = true
		var cell = i % cells
		sprite.region_rect = Rect2((cell % page_columns) * CELL, PAGE_HEIGHT - CELL - (cell / page_columns) * CELL, CELL, CELL)
		var row = (i / columns) % rows
		var place = Node2D.new()
		place.position = Vector2((i % columns) * CELL + CELL / 2, SCREEN - (row * (CELL / 2) + CELL / 2))
		sprite.flip_h = (i & 1) != 0
		sprite.flip_v = (i & 2) != 0
		place.add_child(sprite)
		add_child(place)
		# Its root node is its parent, the sprite.
		var player = AnimationPlayer.new()
		sprite.add_child(player)
		player.add_animation("field", clip)
		player.play("field")

func _process(_delta):
	frames += 1
	if frames == cpu_from:
		cpu_at_from = _cpu_ms()
		wall_at_from = OS.get_ticks_usec()
	elif frames == cpu_to and cpu_from > 0 and cpu_to > cpu_from:
		var n = float(cpu_to - cpu_from)
		print("cpu: frames ", cpu_from, " to ", cpu_to, ", ", (_cpu_ms() - cpu_at_from) / n, " ms of CPU a frame, ", (OS.get_ticks_usec() - wall_at_from) / 1000.0 / n, " ms of wall time a frame")
	if frames >= frame_limit:
		print("frames: ", frames, ", draw calls: ", Performance.get_monitor(Performance.RENDER_2D_DRAW_CALLS_IN_FRAME))
		get_tree().quit()
