# N particles in ten CPUParticles2D nodes in two rows of five, as the player's particle field
# lays them out: each a tenth of the particles, prewarmed 2 s, 4 x 4 quads of one colour
# (alpha-blended, the canvas's mix) leaving a circle of radius 4 at 40 pixels a second, living
# 2 s under 40 pixels a second per second down; fixed seeds; 30 frames a second; quits after
# --frames=F frames. Arguments after "--": --particles=N --frames=F.
extends Node2D

const SCREEN = 512
const SYSTEMS = 10
const LIFETIME = 2.0

var frames = 0
var frame_limit = 300

func _argument(name, fallback):
	for argument in OS.get_cmdline_args():
		if argument.begins_with("--" + name + "="):
			return int(argument.split("=")[1])
	return fallback

func _square():
	var image = Image.new()
	image.create(4, 4, false, Image.FORMAT_RGBA8)
	image.fill(Color(1, 1, 1, 1))
	var texture = ImageTexture.new()
	texture.create_from_image(image, 0)
	return texture

func _ready():
	var count = _argument("particles", 1000)
	frame_limit = _argument("frames", 300)
	Engine.target_fps = 30
	seed(12345)
	var square = _square()
	for i in range(SYSTEMS):
		var particles = CPUParticles2D.new()
		particles.amount = count / SYSTEMS + (1 if i < count % SYSTEMS else 0)
		particles.lifetime = LIFETIME
		particles.preprocess = LIFETIME
		particles.texture = square
		particles.emission_shape = CPUParticles2D.EMISSION_SHAPE_SPHERE
		particles.emission_sphere_radius = 4.0
		particles.direction = Vector2(1, 0)
		particles.spread = 180.0
		particles.gravity = Vector2(0, 40)
		particles.initial_velocity = 40.0
		particles.color = Color(1, 0.6, 0.2, 0.8)
		# The player's y runs up, Godot's down: the same rows either way.
		particles.position = Vector2(SCREEN * (0.1 + 0.2 * (i % 5)), SCREEN - SCREEN * (0.3 + 0.5 * (i / 5)))
		add_child(particles)

func _process(_delta):
	frames += 1
	if frames >= frame_limit:
		print("frames: ", frames, ", draw calls: ", Performance.get_monitor(Performance.RENDER_2D_DRAW_CALLS_IN_FRAME))
		get_tree().quit()
